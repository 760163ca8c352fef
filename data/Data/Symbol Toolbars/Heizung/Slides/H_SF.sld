<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="6.00,23.25 30.00,23.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,23.25 30.00,8.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,8.25 6.00,8.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="6.00,8.25 6.00,23.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="10.50,8.25 18.00,27.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="25.50,8.25 18.00,27.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="3.00,15.75 6.00,15.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,15.75 33.00,15.75" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
