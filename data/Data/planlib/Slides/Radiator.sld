<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="3.00,24.00 33.00,24.00 33.00,6.00 3.00,6.00 3.00,24.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="9.00,24.00 9.00,6.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.00,24.00 15.00,6.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.00,24.00 21.00,6.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="27.00,24.00 27.00,6.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="6.00,24.00 6.00,30.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,24.00 30.00,30.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
