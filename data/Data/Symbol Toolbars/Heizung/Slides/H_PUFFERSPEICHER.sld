<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="10.50,33.00 25.50,33.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="25.50,33.00 25.50,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="25.50,3.00 10.50,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="10.50,3.00 10.50,33.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="10.50,23.00 25.50,23.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="10.50,13.00 25.50,13.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
