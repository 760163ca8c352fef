<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="8.00,33.00 28.00,33.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="28.00,33.00 28.00,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="28.00,3.00 8.00,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="8.00,3.00 8.00,33.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.00,28.00 18.00,20.50 21.00,28.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="13.00,3.00 13.00,5.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="23.00,3.00 23.00,5.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
